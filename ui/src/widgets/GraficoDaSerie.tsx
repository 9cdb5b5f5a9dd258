import { ehContagem, formatarNumero, resultadoComUnidade } from "../kit/numbers";
import { NoPapel } from "./NoPapel";

export interface PontoDaSerie {
  at: string;
  value: number;
  // A blood result printed as a bound ("< 0,5"): no measured value, its true
  // one lies past the bound. Drawn at the bound as an open triangle pointing
  // that way, never joined by the line, named under the chart; the program's
  // PDF report draws it the same.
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

// The side a bound's value lies on ("acima" for > and ≥, "abaixo" for < and
// ≤); null for a measured value.
export type LadoDoLimite = "acima" | "abaixo" | null;

export function ladoDoLimite(marca?: string | null): LadoDoLimite {
  if (!marca) return null;
  if (marca.startsWith(">") || marca.startsWith("≥")) return "acima";
  if (marca.startsWith("<") || marca.startsWith("≤")) return "abaixo";
  return null;
}

export interface Geometria {
  baixo: number;
  alto: number;
  // `comData`: the point whose day it labels; the other points of that day
  // (a glucose curve) draw no label over it. `limite`: a bound's side.
  pontos: { x: number; y: number; diaMes: string; ano: string; comData: boolean; limite: LadoDoLimite }[];
  // The line in pieces: one per run of measured points between bounds.
  trechos: { x: number; y: number }[][];
  grade: { y: number; valor: number }[];
  faixa: { y: number; altura: number } | null;
}

const dois = (n: number) => String(n).padStart(2, "0");

// A bound's triangle around (x, y): its tip past the point the way the
// value lies, its flat side short of it (the drawing's y grows downwards).
export function trianguloDoLimite(x: number, y: number, lado: "acima" | "abaixo", tamanho = 5): string {
  const s = lado === "acima" ? -1 : 1;
  const plano = y - s * 0.6 * tamanho;
  return `${x - tamanho},${plano} ${x},${y + s * 1.1 * tamanho} ${x + tamanho},${plano}`;
}

// The note under a chart with bounds: those above first, then those below,
// each side naming its bounds as printed, the first time each comes.
export function notasDosLimites(serie: Serie): { lado: "acima" | "abaixo"; texto: string }[] {
  const notas: { lado: "acima" | "abaixo"; texto: string }[] = [];
  for (const lado of ["acima", "abaixo"] as const) {
    const limites: string[] = [];
    for (const p of serie.points) {
      if (!Number.isFinite(p.value) || ladoDoLimite(p.qualifier) !== lado) continue;
      const t = resultadoComUnidade(p.value, serie.unit, p.qualifier);
      if (!limites.includes(t)) limites.push(t);
    }
    if (limites.length > 0)
      notas.push({ lado, texto: `${limites.join(", ")}: ${lado} do limite do método; não entra na linha` });
  }
  return notas;
}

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
  const pontos = serie.points.map((p, i) => ({
    x: x(tempos[i]),
    y: y(p.value),
    diaMes: `${dois(datas[i].getDate())}/${dois(datas[i].getMonth() + 1)}`,
    ano: String(datas[i].getFullYear()),
    comData: primeiraDoDia[i],
    limite: ladoDoLimite(p.qualifier),
  }));
  // The line breaks at every bound: its value is not known, so nothing runs to it.
  const trechos: { x: number; y: number }[][] = [[]];
  for (const p of pontos) {
    if (p.limite) {
      if (trechos[trechos.length - 1].length > 0) trechos.push([]);
    } else trechos[trechos.length - 1].push({ x: p.x, y: p.y });
  }
  return {
    baixo,
    alto,
    pontos,
    trechos: trechos.filter((t) => t.length > 0),
    grade: [baixo, (baixo + alto) / 2, alto].map((valor) => ({ y: y(valor), valor })),
    faixa: temFaixa ? { y: topo, altura: Math.max(0, y(faixa.de ?? baixo) - topo) } : null,
  };
}

// The small triangle of a side, before its line of the note.
function MarcaDoLimite({ lado }: { lado: "acima" | "abaixo" }) {
  return (
    <svg className="marca-do-limite" viewBox="-7 -7 14 14" width="12" height="12" aria-hidden="true">
      <polygon points={trianguloDoLimite(0, 0, lado)} />
    </svg>
  );
}

// The evolution of one measure over time; the series has at least one point.
export function GraficoDaSerie({ serie, faixa }: { serie: Serie; faixa?: FaixaDeReferencia | null }) {
  const g = geometriaDaSerie(serie, faixa);
  const casas = serie.unit === "cm³" || serie.unit === "g" || ehContagem(serie.unit) ? 0 : 1;
  const notas = notasDosLimites(serie);
  return (
    <>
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
        {g.trechos.map((t, i) => (
          <polyline key={i} className="linha-evolucao" fill="none" points={t.map((p) => `${p.x},${p.y}`).join(" ")} />
        ))}
        {g.pontos.map((p, i) => (
          <g key={i}>
            {p.limite ? (
              <polygon className="ponto limite" points={trianguloDoLimite(p.x, p.y, p.limite)}>
                <title>{resultadoComUnidade(serie.points[i].value, serie.unit, serie.points[i].qualifier)}</title>
              </polygon>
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
      {notas.length > 0 && (
        <p className="nota-do-grafico">
          {notas.map((n) => (
            <span key={n.lado}>
              <MarcaDoLimite lado={n.lado} /> <NoPapel texto={n.texto} />
            </span>
          ))}
        </p>
      )}
    </>
  );
}
