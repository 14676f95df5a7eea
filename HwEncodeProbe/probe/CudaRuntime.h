#pragma once
// Whether the CUDA runtime sees a device: the runtime library is opened by
// its full soname at every ask and closed again; a missing library or
// entry point answers false.

bool CudaRuntimeHasDevice();
