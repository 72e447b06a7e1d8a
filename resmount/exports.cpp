// The library's exported symbols live in mount.cpp; this unit keeps the shared target
// non-empty so the linker pulls the whole mount in.
#include "resmount/velmor_res.h"

[[maybe_unused]] static VelmorMountResourcesFunction* const kExport = &VelmorMountResourcesW;
[[maybe_unused]] static VelmorMountResourcesFromFunction* const kExportFrom = &VelmorMountResourcesFromW;
