/*
 * Appends hits in call order, checking for a full list before writing.
 */
#include "geometry/hitList.h"

#include "app/displayMessage.h"

void CHitList::add(float t, CObject* object)
{
    if (count == capacity)
        displayMessage(MSG_ERROR, "Too many hits!");
    hits[count].t = t;
    hits[count].object = object;
    ++count;
}
