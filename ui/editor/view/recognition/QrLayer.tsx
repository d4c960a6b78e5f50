import { memo } from "react";
import type { QrHit } from "../../../recognition/qr/qrHit";

const TAG = { width: 28, height: 16, lift: 18 } as const;

/** Each QR code found in the image: a green rounded box with a "QR" tag above its top-left corner. */
export const QrLayer = memo(function QrLayer({ hits }: { hits: readonly QrHit[] }) {
  if (hits.length === 0) return null;
  return (
    <g className="qf-qr-hits">
      {hits.map((hit) => {
        const { x, y, width, height } = hit.bounds;
        const tagY = Math.max(0, y - TAG.lift);
        return (
          <g key={hit.id} className="qf-qr-hit" data-qr-id={hit.id}>
            <rect x={x} y={y} width={width} height={height} rx={4} ry={4} fill="rgba(34, 197, 94, 0.18)" stroke="#16a34a" strokeWidth={2} />
            <rect x={x} y={tagY} width={TAG.width} height={TAG.height} rx={3} ry={3} fill="#16a34a" />
            <text x={x + TAG.width / 2} y={tagY + TAG.height / 2} fill="#ffffff" fontSize="10pt" fontWeight="bold" textAnchor="middle" dominantBaseline="central">
              QR
            </text>
          </g>
        );
      })}
    </g>
  );
});
