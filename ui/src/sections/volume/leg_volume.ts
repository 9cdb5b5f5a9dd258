// The leg-volume section's pure parts: what is sent, the copied line, the
// notes of each difference level and the drawing's geometry.
import { formatarNumero, lerNumero } from "../../kit/numbers";
import type { Diferenca, NivelDaDiferenca } from "../../widgets/exam_texts";

export interface EntradaDaPerna {
  circumferencesCm: number[];
  lengthCm: number;
}

export interface SegmentoDaPerna {
  radiusTop: number;
  radiusBottom: number;
  volumeCm3: number;
}

export interface PernaCalculada {
  volumeCm3: number;
  surfaceCm2: number;
  segmentHeightCm: number;
  segments: SegmentoDaPerna[];
}

export interface VolumeDasPernas {
  right: PernaCalculada | null;
  left: PernaCalculada | null;
  totalCm3: number | null;
  asymmetry: (Diferenca & { level: NivelDaDiferenca }) | null;
}

// One circumference per line; lines that are not numbers are dropped.
export function lerCircunferencias(texto: string): number[] {
  return texto
    .split("\n")
    .map((linha) => lerNumero(linha))
    .filter((n): n is number => n !== null);
}

export function pernaParaEnviar(texto: string, comprimento: string): EntradaDaPerna {
  return { circumferencesCm: lerCircunferencias(texto), lengthCm: lerNumero(comprimento) ?? 0 };
}

const CITACAO_DO_ERRO = "estudo do erro de medida da volumetria das pernas, 2024";
const CITACAO_DO_LINFEDEMA = "revisão sobre o diagnóstico do linfedema periférico, 2018";

export const LEITURAS_DO_VOLUME: Readonly<Record<NivelDaDiferenca, string>> = {
  withinError: `Dentro do erro da medida: a volumetria por troncos de cone tem erro padrão de 1,3 % a 2,7 % (${CITACAO_DO_ERRO}).`,
  noticeable: `Acima do erro da medida, abaixo dos 200 mL que definem linfedema (${CITACAO_DO_LINFEDEMA}).`,
  relevant: `Chega aos 200 mL que definem linfedema de membro (${CITACAO_DO_LINFEDEMA}). O quorlane é simétrico: rever se há componente unilateral.`,
};

// Name, left, right and total for a spreadsheet: two decimals with a
// decimal point, an empty cell where a value is missing.
export function linhaDaPlanilha(nome: string, volume: VolumeDasPernas | null): string {
  const celula = (v: number | null | undefined) => (v === null || v === undefined ? "" : v.toFixed(2));
  return [nome, celula(volume?.left?.volumeCm3), celula(volume?.right?.volumeCm3), celula(volume?.totalCm3)].join("\t");
}

export function textoDaSuperficie(perna: PernaCalculada): string {
  return (
    `superfície ${formatarNumero(perna.surfaceCm2, 0)} cm² · ${perna.segments.length} segmentos de ` +
    `${formatarNumero(perna.segmentHeightCm, 1)} cm`
  );
}

export interface NivelDoDesenho {
  y: number;
  raio: number;
  circunferencia: number;
}

export interface GeometriaDaPerna {
  niveis: NivelDoDesenho[];
  silhueta: string;
}

// A leg in a drawing of 120 × 260: the widest level 48 units from the
// middle line, the levels evenly from y 15 down to y 245.
export function geometriaDaPerna(perna: PernaCalculada): GeometriaDaPerna {
  const raios = perna.segments.map((s) => s.radiusTop);
  if (perna.segments.length > 0) raios.push(perna.segments[perna.segments.length - 1].radiusBottom);
  const escala = 48 / Math.max(...raios);
  const passo = raios.length > 1 ? 230 / (raios.length - 1) : 0;
  const niveis = raios.map((raio, k) => ({
    y: 15 + k * passo,
    raio: raio * escala,
    circunferencia: 2 * Math.PI * raio,
  }));
  const descendo = niveis.map((n) => `${60 - n.raio},${n.y}`);
  const subindo = [...niveis].reverse().map((n) => `${60 + n.raio},${n.y}`);
  return { niveis, silhueta: [...descendo, ...subindo].join(" ") };
}
