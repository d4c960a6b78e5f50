import { layerService } from "../model/layerService";
import { editorStore } from "../store/editorStoreWiring";
import { EditorCanvas } from "./EditorCanvas";

/** The editor's canvas bound to the window's store and the page's layer service. */
export function EditorWorkspace() {
  return <EditorCanvas store={editorStore} layers={layerService} />;
}
