// The BMI section's tables and the geometry of its weight-by-height chart.

export type CategoriaDoImc = "underweight" | "normal" | "overweight" | "obesityI" | "obesityII" | "obesityIII";
export type Orientacao = "lose" | "maintain" | "gain";

// `avaliar_imc`.
export interface AvaliacaoDoImc {
  bmi: number | null;
  category: CategoriaDoImc | null;
  target: { referenceKg: number; differenceKg: number; advice: Orientacao } | null;
  devineKg: number | null;
  robinsonKg: number | null;
}

export const CLASSES_DE_IMC: Readonly<Record<CategoriaDoImc, { texto: string; cor: string }>> = {
  underweight: { texto: "Abaixo do peso", cor: "#4f86c6" },
  normal: { texto: "Peso normal", cor: "#2f8f5b" },
  overweight: { texto: "Sobrepeso", cor: "#b08a1e" },
  obesityI: { texto: "Obesidade grau I", cor: "#c9761f" },
  obesityII: { texto: "Obesidade grau II", cor: "#c2452d" },
  obesityIII: { texto: "Obesidade grau III", cor: "#8e2020" },
};

export const ORIENTACOES_DE_PESO: Readonly<Record<Orientacao, string>> = {
  lose: "perder peso",
  maintain: "manter o peso",
  gain: "ganhar peso",
};

export interface CurvaDeImc {
  imc: number;
  rotulo: string;
  cor: string;
  largura: number;
}

export const CURVAS_DE_IMC: readonly CurvaDeImc[] = [
  { imc: 18.5, rotulo: "18,5", cor: "#4f86c6", largura: 1.5 },
  { imc: 22, rotulo: "22", cor: "#7a3e6b", largura: 2.5 },
  { imc: 25, rotulo: "25", cor: "#2f8f5b", largura: 1.5 },
  { imc: 30, rotulo: "30", cor: "#b08a1e", largura: 1.5 },
  { imc: 35, rotulo: "35", cor: "#c9761f", largura: 1.5 },
  { imc: 40, rotulo: "40", cor: "#c2452d", largura: 1.5 },
];

// The drawing's own units.
export const LARGURA_DO_IMC = 560;
export const ALTURA_DO_IMC = 380;
export const ESQUERDA = 52;
export const DIREITA = 544;
export const TOPO = 12;
export const BASE = 346;
export const PESO_MINIMO = 30;
export const ALTURA_MINIMA = 140;
export const ALTURA_MAXIMA = 200;

// The weight axis ends at 140 kg, or further when the patient is heavier.
export function pesoMaximo(pesoKg: number): number {
  return Math.max(140, Math.ceil((pesoKg + 25) / 10) * 10);
}

export interface Eixos {
  pesoMaximo: number;
  x: (pesoKg: number) => number;
  y: (alturaCm: number) => number;
}

export function eixosDoImc(pesoKg: number): Eixos {
  const w = pesoMaximo(pesoKg);
  return {
    pesoMaximo: w,
    x: (p) => ESQUERDA + ((p - PESO_MINIMO) / (w - PESO_MINIMO)) * (DIREITA - ESQUERDA),
    y: (a) => BASE - ((a - ALTURA_MINIMA) / (ALTURA_MAXIMA - ALTURA_MINIMA)) * (BASE - TOPO),
  };
}

// The points of a curve every 2 cm, those whose weight falls on the axis.
export function pontosDaCurva(imc: number, eixos: Eixos): { x: number; y: number }[] {
  const pontos: { x: number; y: number }[] = [];
  for (let a = ALTURA_MINIMA; a <= ALTURA_MAXIMA; a += 2) {
    const peso = imc * (a / 100) ** 2;
    if (peso >= PESO_MINIMO && peso <= eixos.pesoMaximo) pontos.push({ x: eixos.x(peso), y: eixos.y(a) });
  }
  return pontos;
}

// A curve is labelled over the top line, or at the right edge where it
// leaves the chart before reaching 200 cm.
export function rotuloDaCurva(imc: number, eixos: Eixos): { x: number; y: number; ancora: "middle" | "end" } {
  const noTopo = 4 * imc;
  if (noTopo <= eixos.pesoMaximo) return { x: eixos.x(noTopo), y: eixos.y(ALTURA_MAXIMA) - 4, ancora: "middle" };
  const saida = Math.sqrt(eixos.pesoMaximo / imc) * 100;
  return { x: eixos.x(eixos.pesoMaximo) - 4, y: eixos.y(saida) - 6, ancora: "end" };
}

export function pontoDaPaciente(pesoKg: number, alturaCm: number, eixos: Eixos): { x: number; y: number } | null {
  const dentro =
    pesoKg >= PESO_MINIMO && pesoKg <= eixos.pesoMaximo && alturaCm >= ALTURA_MINIMA && alturaCm <= ALTURA_MAXIMA;
  return dentro ? { x: eixos.x(pesoKg), y: eixos.y(alturaCm) } : null;
}

// Grid weights every 20 kg from 30 up to the end of the axis.
export function pesosDaGrade(eixos: Eixos): number[] {
  const pesos: number[] = [];
  for (let p = PESO_MINIMO; p <= eixos.pesoMaximo; p += 20) pesos.push(p);
  return pesos;
}

export const ALTURAS_DA_GRADE = [140, 150, 160, 170, 180, 190, 200];
