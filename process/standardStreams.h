#pragma once

// Gives each of the standard descriptors 0, 1 and 2 that a caller left closed
// a read-only /dev/null: the first files the process opens would otherwise
// take their numbers, and its output would go into them (an X connection, an
// output file). Writes to such a stream fail, as they did when it was closed.
void reserveStandardStreams();
