import { useEffect } from "react";
import { CaptureBar } from "./CaptureBar";
import { ProductMark } from "./ProductMark";
import { syncTrayLabels } from "./tray";

/** The editor window's frame: header with the product mark and the capture bar. */
export function MainSkeleton({ delayMs }: { delayMs: number }) {
  useEffect(() => {
    void syncTrayLabels();
  }, []);
  return (
    <div className="qf-main-view">
      <header className="qf-header">
        <ProductMark />
        <span className="qf-product-name">Quillframe</span>
        <CaptureBar delayMs={delayMs} />
      </header>
      <main className="qf-workspace" />
    </div>
  );
}
