/*
 * Defines the process-wide cache object, which starts unsettled, with no records.
 */
#include "common/caches.h"

Caches caches;
