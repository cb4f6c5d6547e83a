/*
 * Prints the line that announces a tree build and the summary that ends it, flushing each so it
 * appears at once.
 */
#include "tracer/buildMessages.h"

#include <iostream>

void printBuildStart(std::size_t objects)
{
    std::cout << "Building BSP tree with " << objects << " objects\n" << std::flush;
}

void printBuildDone(const CTreeTotals& totals)
{
    std::cout << "Done. Tree contains " << totals.leaves << " leaves, with an average of "
              << totals.averageObjectsPerLeaf() << " objects per leaf.\n" << std::flush;
}
