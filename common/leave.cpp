/*
 * Ends the process with a status.
 */
#include <cstdlib>

#include "common/io.h"

namespace suite {

// std::exit runs static destructors, but not those of locals.
void leave_run(int status) { std::exit(status); }

}  // namespace suite
