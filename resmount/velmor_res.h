// The exports of the VELMOR-RES library (VELMOR-RES.so), found by name at run time.
//
// VelmorMountResourcesW(baseFolder, digest, outPath, outCapacity)
// baseFolder: the program's folder, terminated UTF-16 ending with '/'.
// digest: the 32-byte SHA-256 the archive "VELMOR-RES.CAB" in that folder must have.
// outPath/outCapacity: receives baseFolder + "VELMOR-ZH/Resources-<hex>/", terminated;
//   capacity in UTF-16 units, terminator included.
// Returns the units written without the terminator, 0 on any failure.
//
// VelmorMountResourcesFromW(archiveFolder, baseFolder, digest, outPath, outCapacity)
// The same with the archive read from "VELMOR-RES.CAB" in archiveFolder (terminated UTF-16
// ending with '/'), which may be read-only: an installed game keeps its archive with the
// program's data and unpacks it below the player's own folder. Everything written is still
// below baseFolder.
#pragma once

extern "C" {
using VelmorMountResourcesFunction = int(const char16_t* baseFolder, const unsigned char* digest, char16_t* outPath,
                                         int outCapacity);
using VelmorMountResourcesFromFunction = int(const char16_t* archiveFolder, const char16_t* baseFolder,
                                             const unsigned char* digest, char16_t* outPath, int outCapacity);
__attribute__((visibility("default"))) int VelmorMountResourcesW(const char16_t* baseFolder,
                                                                 const unsigned char* digest, char16_t* outPath,
                                                                 int outCapacity);
__attribute__((visibility("default"))) int VelmorMountResourcesFromW(const char16_t* archiveFolder,
                                                                     const char16_t* baseFolder,
                                                                     const unsigned char* digest, char16_t* outPath,
                                                                     int outCapacity);
}
