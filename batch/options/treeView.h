#pragma once

// How much of the scene a picture of the tree shows: what the camera sees
// (where a grid of its rays first meets the scene, and the camera), or all of it.
enum class CTreeView { camera, all };
