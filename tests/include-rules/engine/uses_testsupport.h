// Test support belongs to tests.
#include "testsupport/temp_dir.h"
