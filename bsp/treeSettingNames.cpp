/*
 * The single shared set of names, starting from the struct's defaults.
 */
#include "bsp/treeSettingNames.h"

CTreeSettingNames treeSettingNames;
