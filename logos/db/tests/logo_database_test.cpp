#include <gtest/gtest.h>
#include "logos/db/logo_database.h"
