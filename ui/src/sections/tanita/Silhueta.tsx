import { formatarNumero, formatarValor } from "../../kit/numbers";
import { corDaParte, textoRelativo } from "./drawing";
import type { ParteDoCorpo } from "./types";

const TRACO = { stroke: "var(--linha)", strokeWidth: 1.5 };

// The body drawn with each part filled by how much of the body's fat it holds.
export function Silhueta({ partes, legsToTrunk }: { partes: ParteDoCorpo[]; legsToTrunk: number | null }) {
  const parte = (chave: string) => partes.find((p) => p.key === chave);
  const cor = (chave: string) => {
    const p = parte(chave);
    return p ? corDaParte(p.relativeToBody) : "var(--linha)";
  };
  return (
    <div className="corpo">
      <svg viewBox="0 0 200 320" role="img" aria-label="Gordura por segmento do corpo">
        <circle cx={100} cy={28} r={20} fill="var(--linha)" {...TRACO} />
        <path data-parte="tronco" d="M70 52 h60 l8 78 h-76 z" fill={cor("tronco")} {...TRACO} />
        <path data-parte="bracos" d="M70 56 l-26 10 -10 76 14 4 22 -70 z" fill={cor("bracos")} {...TRACO} />
        <path data-parte="bracos" d="M130 56 l26 10 10 76 -14 4 -22 -70 z" fill={cor("bracos")} {...TRACO} />
        <path data-parte="pernas" d="M62 130 h34 l-4 170 h-24 z" fill={cor("pernas")} {...TRACO} />
        <path data-parte="pernas" d="M104 130 h34 l-6 170 h-24 z" fill={cor("pernas")} {...TRACO} />
      </svg>
      <ul className="segmentos-do-corpo">
        {partes.map((p) => (
          <li key={p.key}>
            {p.label} <strong>{formatarValor(p.fatPercent, "%")}</strong>
            {p.relativeToBody !== null && p.relativeToBody !== undefined && (
              <>
                {" "}
                <small>{textoRelativo(p.relativeToBody)}</small>
              </>
            )}
          </li>
        ))}
        {legsToTrunk !== null && legsToTrunk !== undefined && (
          <li>
            Pernas / tronco <strong>{formatarNumero(legsToTrunk, 2)}</strong>
            <small>{` as pernas têm ${formatarNumero(legsToTrunk, 2)} vezes a gordura do tronco`}</small>
          </li>
        )}
      </ul>
    </div>
  );
}
