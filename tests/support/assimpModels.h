#pragma once

#include <string>

// Where Debian's assimp-testmodels puts its real models (scripts/setup.sh test).
inline const std::string assimpModels = "/usr/share/assimp/models";
