// Reaches up to the engine.
#include "engine/driver.h"
#include "formats/myfile.h"
