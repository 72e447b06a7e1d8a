// The library's only exported symbol lives in mount.cpp; this unit keeps the shared target
// non-empty so the linker pulls the whole mount in.
#include "resmount/velmor_res.h"

[[maybe_unused]] static VelmorMountResourcesFunction* const kExport = &VelmorMountResourcesW;
