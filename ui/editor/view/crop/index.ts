export { CropOverlay } from "./CropOverlay";
export { ZoomControls } from "./ZoomControls";
