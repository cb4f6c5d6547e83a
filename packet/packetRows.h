#pragma once

#include "display/camera.h"
#include "display/frame.h"
#include "display/pixelSink.h"
#include "packet/packetKernel.h"
#include "packet/packetScene.h"

// The pixel loop of CCamera::traceRows done with packets of rays: rows
// [firstRow, endRow) of the frame, each colour to sink, the four counters of
// the calling thread raised, and each pixel's counts when the sink wants them,
// all exactly as the reference loop does them. The scene must have been
// compiled for the camera's eye.
void tracePacketRows(const CPacketScene& scene, const CPacketKernel& kernel, const CCamera& camera,
                     const CFrame& frame, int firstRow, int endRow, CPixelSink& sink);
