#pragma once

#include "display/offscreenRenderer.h"
#include "packet/packetKernel.h"
#include "packet/packetScene.h"

// renderBand with the packet tracer: the same image, counts and per-pixel
// counts as the reference pixel loop, rows shared among `threads` workers.
// The scene must have been compiled for the camera's eye. rowsDone, when
// given, counts finished rows.
CRendering renderBandInPackets(const CCamera& camera, const CPacketScene& scene, const CPacketKernel& kernel,
                               const CBand& band, int threads, CPixelCounting counting = CPixelCounting::off,
                               std::atomic<int>* rowsDone = nullptr);
