export { FloatingToolbar } from "./FloatingToolbar";
export { ToolOptionsBar } from "./ToolOptionsBar";
