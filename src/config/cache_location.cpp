/*
 * The lookup cache's default folder is whatever ProgramCacheFolder returns, unchanged.
 */
#include "config/cache_location.h"

#include "util/user_folders.h"

QString DefaultCacheFolder() { return ProgramCacheFolder(); }
