import { caminhoDoPentagono, CENTRO_DO_PENTAGONO, pontoDoEixo } from "./drawing";
import type { EixoDoRadar } from "./types";

const GRADE = [0.33, 0.66, 1];

// A radar of one value per body segment; the dashed outline is the previous weighing.
export function Pentagono({
  titulo,
  pontas,
  posicao,
  antes,
  valor,
}: {
  titulo: string;
  pontas: EixoDoRadar[];
  posicao: (eixo: EixoDoRadar) => number | null | undefined;
  antes: (eixo: EixoDoRadar) => number | null | undefined;
  valor: (eixo: EixoDoRadar) => string;
}) {
  const n = pontas.length;
  const posicoes = pontas.map((e) => posicao(e) ?? 0);
  if (n === 0 || posicoes.every((p) => p === 0)) return null;
  const anteriores = pontas.map(antes);
  const comAnterior = anteriores.every((p) => p !== null && p !== undefined);
  return (
    <figure className="pentagono">
      <figcaption>{titulo}</figcaption>
      <svg viewBox="0 0 260 260" role="img" aria-label={titulo}>
        <g className="grade-do-pentagono">
          {GRADE.map((g) => (
            <path key={g} d={caminhoDoPentagono(pontas.map(() => g))} />
          ))}
          {pontas.map((e, i) => {
            const [x, y] = pontoDoEixo(i, n, 1);
            return <line key={e.key} x1={CENTRO_DO_PENTAGONO} y1={CENTRO_DO_PENTAGONO} x2={x} y2={y} />;
          })}
        </g>
        {comAnterior && <path className="area-anterior-do-pentagono" d={caminhoDoPentagono(anteriores as number[])} />}
        <path className="area-do-pentagono" d={caminhoDoPentagono(posicoes)} />
        {pontas.map((e, i) => {
          const [x, y] = pontoDoEixo(i, n, posicoes[i]);
          const [rx, ry] = pontoDoEixo(i, n, 1.22);
          return (
            <g key={e.key}>
              <circle className="ponto-do-pentagono" cx={x} cy={y} r={3.5} />
              <text className="rotulo-do-pentagono" x={rx} y={ry - 4} textAnchor="middle">
                {e.label}
              </text>
              <text className="valor-do-pentagono" x={rx} y={ry + 9} textAnchor="middle">
                {valor(e)}
              </text>
            </g>
          );
        })}
      </svg>
    </figure>
  );
}
