/*
 * Appends a hit, checking for room first so a throw leaves the list unchanged.
 */
#include "geometry/hitList.h"

#include "maths/fatalError.h"

void CHitList::add(float t, CObject* object)
{
    if (count == capacity)
        throw CFatalError("Too many hits!");
    hits[count].t = t;
    hits[count].object = object;
    ++count;
}
