import { formatarNumero, formatarValor } from "../../kit/numbers";
import { geometriaDaPerna, type PernaCalculada } from "./leg_volume";

// One leg drawn from its levels, each with its circumference beside it.
export function DesenhoDaPerna({ limb, titulo }: { limb: PernaCalculada; titulo: string }) {
  const g = geometriaDaPerna(limb);
  return (
    <figure className="perna">
      <svg viewBox="0 0 120 260" width={120} height={260} role="img" aria-label={`Perna ${titulo}`}>
        <polygon className="silhueta" points={g.silhueta} />
        {g.niveis.map((n, k) => (
          <g key={k}>
            <ellipse className="corte" cx={60} cy={n.y} rx={n.raio} ry={4} />
            <text className="rotulo-curva" x={60 + n.raio + 4} y={n.y + 3}>
              {formatarNumero(n.circunferencia, 0)}
            </text>
          </g>
        ))}
      </svg>
      <figcaption>{`${titulo} · ${formatarValor(limb.volumeCm3, "cm³")}`}</figcaption>
    </figure>
  );
}
