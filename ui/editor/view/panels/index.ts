export { LeftRail } from "./LeftRail";
export { RightSidebar } from "./RightSidebar";
