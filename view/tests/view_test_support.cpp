// The view tests share their doubles through view_test_support.h.
#include "view/tests/view_test_support.h"
