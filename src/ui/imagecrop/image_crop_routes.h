/*
 * Declares the call that registers the image crop route.
 */
#pragma once

void registerImageCropRoutes();
