#pragma once

// The engine's picture animations (animation hotspots, the navigation animation) played by the media
// store's "PlayPics" action. The shell installs it at start-up.
void InstallPlayPicsAnimation();
