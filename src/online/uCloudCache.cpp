/*
 * Holds the program-wide cloud cache; the pointer stays null until something assigns it.
 */
#include "online/uCloudCache.h"

std::unique_ptr<tCloudCache> gCloudCache;
