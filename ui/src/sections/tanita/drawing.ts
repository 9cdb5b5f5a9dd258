// Geometry and colours of the patient view: ruler positions, the pentagon
// charts and the silhouette's fill.
import { formatarNumero } from "../../kit/numbers";

export const decimaisDoMostrador = (unidade: string) => (unidade === "" ? 0 : 1);

// A fraction of a ruler as a CSS percentage.
export const emPorCento = (fracao: number) => `${(fracao * 100).toFixed(1)}%`;

// Where a value sits on a ruler from `min` to `max`, as a CSS percentage.
export function posicaoNaRegua(valor: number, min: number, max: number): string {
  return emPorCento(max === min ? 0 : (valor - min) / (max - min));
}

export const CENTRO_DO_PENTAGONO = 130;
export const RAIO_DO_PENTAGONO = 78;

// Axis i of n points at 2πi/n − π/2: the first straight up, then clockwise.
export function pontoDoEixo(i: number, n: number, fracao: number): [number, number] {
  const angulo = (2 * Math.PI * i) / n - Math.PI / 2;
  return [
    CENTRO_DO_PENTAGONO + Math.cos(angulo) * RAIO_DO_PENTAGONO * fracao,
    CENTRO_DO_PENTAGONO + Math.sin(angulo) * RAIO_DO_PENTAGONO * fracao,
  ];
}

const umaCasa = (v: number) => {
  const t = v.toFixed(1);
  return t === "-0.0" ? "0.0" : t;
};

// The closed outline through one fraction per axis.
export function caminhoDoPentagono(fracoes: number[]): string {
  const n = fracoes.length;
  const pontos = fracoes.map((f, i) => {
    const [x, y] = pontoDoEixo(i, n, f);
    return `${i === 0 ? "M" : "L"}${umaCasa(x)} ${umaCasa(y)}`;
  });
  return `${pontos.join(" ")} Z`;
}

// How much accent goes into a body part's fill, in whole per cent: 15 at a
// relative fat of 0.8 or less, 85 at 1.3 or more; a missing value counts as 1.
export function porcentagemDoDestaque(relativa: number | null | undefined): number {
  const r = relativa ?? 1;
  const t = Math.min(1, Math.max(0, (r - 0.8) / 0.5));
  return Math.round(15 + 70 * t);
}

export const corDaParte = (relativa: number | null | undefined) =>
  `color-mix(in srgb, var(--destaque) ${porcentagemDoDestaque(relativa)}%, var(--painel))`;

// A part's fat against the whole body's.
export function textoRelativo(r: number): string {
  if (r > 1.05) return `${formatarNumero((r - 1) * 100, 0)} % acima da média do corpo`;
  if (r < 0.95) return `${formatarNumero((1 - r) * 100, 0)} % abaixo da média do corpo`;
  return "na média do corpo";
}
