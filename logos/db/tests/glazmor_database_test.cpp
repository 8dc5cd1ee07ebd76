#include <gtest/gtest.h>
#include "logos/db/glazmor_database.h"
