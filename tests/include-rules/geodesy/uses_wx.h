// wx in the geodetic core.
#include <wx/string.h>
