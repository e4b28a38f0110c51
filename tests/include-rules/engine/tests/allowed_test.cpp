#include "common/progress.h"
#include "testsupport/temp_dir.h"
