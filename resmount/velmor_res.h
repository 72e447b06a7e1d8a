// The one export of the VELMOR-RES library (VELMOR-RES.so), found by name at run time.
//
// baseFolder: the program's folder, terminated UTF-16 ending with '/'.
// digest: the 32-byte SHA-256 the archive "VELMOR-RES.CAB" in that folder must have.
// outPath/outCapacity: receives baseFolder + "VELMOR-ZH/Resources-<hex>/", terminated;
//   capacity in UTF-16 units, terminator included.
// Returns the units written without the terminator, 0 on any failure.
#pragma once

extern "C" {
using VelmorMountResourcesFunction = int(const char16_t* baseFolder, const unsigned char* digest, char16_t* outPath,
                                         int outCapacity);
__attribute__((visibility("default"))) int VelmorMountResourcesW(const char16_t* baseFolder,
                                                                 const unsigned char* digest, char16_t* outPath,
                                                                 int outCapacity);
}
