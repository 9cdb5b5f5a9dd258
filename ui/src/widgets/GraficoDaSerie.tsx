import { ehContagem, formatarNumero, resultadoComUnidade } from "../kit/numbers";

export interface PontoDaSerie {
  at: string;
  value: number;
  // A blood result printed as a bound ("< 0,5"): drawn at the bound, open,
  // its mark named on the point.
  qualifier?: string;
}

export interface Serie {
  label: string;
  unit: string;
  points: PontoDaSerie[];
}

// A series' name on a tab or a row: with its unit when its key has another
// series (blood values in a unit the program cannot convert are a series of
// their own, keyed "{key}@{unit}").
export const rotuloDaSerie = (s: { key: string; label: string; unit: string }) =>
  s.key.includes("@") ? `${s.label} (${s.unit})` : s.label;

export interface FaixaDeReferencia {
  de: number | null;
  ate: number | null;
}

// The drawing's own units; the SVG scales to its container's width.
const LARGURA = 640;
const ALTURA = 260;
const ESQUERDA = 58;
const DIREITA = 622;
const BASE = 222;
const ALTURA_DO_TRACADO = 200;

export interface Geometria {
  baixo: number;
  alto: number;
  // `comData`: the point whose day it labels; the other points of that day
  // (a glucose curve) draw no label over it.
  pontos: { x: number; y: number; diaMes: string; ano: string; comData: boolean }[];
  grade: { y: number; valor: number }[];
  faixa: { y: number; altura: number } | null;
}

const dois = (n: number) => String(n).padStart(2, "0");

export function geometriaDaSerie(serie: Serie, faixa?: FaixaDeReferencia | null): Geometria {
  const valores = serie.points.map((p) => p.value);
  if (faixa?.de != null) valores.push(faixa.de);
  if (faixa?.ate != null) valores.push(faixa.ate);
  const lo = Math.min(...valores);
  const hi = Math.max(...valores);
  const margem = 0.15 * (hi - lo || Math.abs(hi) || 1);
  // A series with nothing below zero (a weight, a ferritin, a score) gets no
  // axis below zero either: its margin stops at 0.
  const baixo = lo >= 0 ? Math.max(0, lo - margem) : lo - margem;
  const alto = hi + margem;
  const y = (v: number) => BASE - ((v - baixo) / (alto - baixo)) * ALTURA_DO_TRACADO;

  const datas = serie.points.map((p) => new Date(p.at));
  const tempos = datas.map((d) => d.getTime());
  const tmin = Math.min(...tempos);
  const tmax = Math.max(...tempos);
  const x = (t: number) => ESQUERDA + (tmax === tmin ? 0.5 : (t - tmin) / (tmax - tmin)) * (DIREITA - ESQUERDA);

  const diasVistos = new Set<string>();
  const primeiraDoDia = serie.points.map((p) => {
    const dia = p.at.slice(0, 10);
    if (diasVistos.has(dia)) return false;
    diasVistos.add(dia);
    return true;
  });

  const temFaixa = faixa != null && (faixa.de != null || faixa.ate != null);
  const topo = temFaixa ? y(faixa.ate ?? alto) : 0;
  return {
    baixo,
    alto,
    pontos: serie.points.map((p, i) => ({
      x: x(tempos[i]),
      y: y(p.value),
      diaMes: `${dois(datas[i].getDate())}/${dois(datas[i].getMonth() + 1)}`,
      ano: String(datas[i].getFullYear()),
      comData: primeiraDoDia[i],
    })),
    grade: [baixo, (baixo + alto) / 2, alto].map((valor) => ({ y: y(valor), valor })),
    faixa: temFaixa ? { y: topo, altura: Math.max(0, y(faixa.de ?? baixo) - topo) } : null,
  };
}

// The evolution of one measure over time; the series has at least one point.
export function GraficoDaSerie({ serie, faixa }: { serie: Serie; faixa?: FaixaDeReferencia | null }) {
  const g = geometriaDaSerie(serie, faixa);
  const casas = serie.unit === "cm³" || serie.unit === "g" || ehContagem(serie.unit) ? 0 : 1;
  return (
    <svg
      className="grafico"
      viewBox={`0 0 ${LARGURA} ${ALTURA}`}
      role="img"
      aria-label={`Evolução de ${serie.label}`}
    >
      {g.faixa && (
        <rect
          className="faixa-de-referencia"
          x={ESQUERDA}
          y={g.faixa.y}
          width={DIREITA - ESQUERDA}
          height={g.faixa.altura}
        />
      )}
      {g.grade.map((linha, i) => (
        <g key={i}>
          <line className="grade" x1={ESQUERDA} x2={DIREITA} y1={linha.y} y2={linha.y} />
          <text className="eixo" x={50} y={linha.y + 4} textAnchor="end">
            {formatarNumero(linha.valor, casas)}
          </text>
        </g>
      ))}
      <polyline className="linha-evolucao" fill="none" points={g.pontos.map((p) => `${p.x},${p.y}`).join(" ")} />
      {g.pontos.map((p, i) => (
        <g key={i}>
          {serie.points[i].qualifier ? (
            <circle className="ponto limite" cx={p.x} cy={p.y} r={4}>
              <title>{resultadoComUnidade(serie.points[i].value, serie.unit, serie.points[i].qualifier)}</title>
            </circle>
          ) : (
            <circle className="ponto" cx={p.x} cy={p.y} r={4} />
          )}
          {p.comData && (
            <>
              <text className="eixo" x={p.x} y={238} textAnchor="middle">
                {p.diaMes}
              </text>
              <text className="eixo" x={p.x} y={252} textAnchor="middle">
                {p.ano}
              </text>
            </>
          )}
        </g>
      ))}
      {serie.unit && (
        <text className="eixo" x={4} y={11} textAnchor="start">
          {serie.unit}
        </text>
      )}
    </svg>
  );
}
