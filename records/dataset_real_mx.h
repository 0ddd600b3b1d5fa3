// The MATLAB form of a raw sample dataset (operation 0).
#pragma once

#include "mex.h"
#include "records/dataset_real.h"

// Fields "Temperature" (slot 0), "Time" and "e" (the samples, 1 x N).
mxArray* MakeDatasetRealStruct(const CDatasetReal& dataset);
