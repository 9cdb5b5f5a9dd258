// The section's fixed texts and the small rules that turn a card and a
// weighing into what the screen shows.
import { formatarNumero } from "../../kit/numbers";
import type { ConferenciaDoSlot, Measurement } from "./types";

export const ROTULOS_DO_IMC: Record<string, string> = {
  underweight: "Abaixo do peso",
  normal: "Peso normal",
  overweight: "Sobrepeso",
  obesityI: "Obesidade grau I",
  obesityII: "Obesidade grau II",
  obesityIII: "Obesidade grau III",
};

export const CLASSES_DE_GORDURA: Record<string, string> = {
  belowEssential: "Abaixo da gordura essencial",
  essential: "Gordura essencial",
  athlete: "Atleta",
  fitness: "Boa forma",
  average: "Média",
  obesity: "Obesidade",
};

export const ORIENTACOES_DE_PESO: Record<string, string> = {
  lose: "perder peso",
  maintain: "manter o peso",
  gain: "ganhar peso",
};

export const SITUACOES_DA_AGUA: Record<string, string> = {
  below: "abaixo da faixa",
  within: "dentro da faixa",
  above: "acima da faixa",
};

export const NIVEIS_DE_ATIVIDADE: Record<number, string> = {
  1: "sedentário",
  2: "atividade física normal",
  3: "atividade física intensa",
};

export const SUSPEITAS_DO_CARTAO: Record<string, string> = {
  sexDiffers: "o slot muda de sexo entre as pesagens",
  heightDiffers: "a altura muda demais entre as pesagens",
  ageImpossible: "a idade não bate com o tempo entre as pesagens",
  dateOrderUnclear: "a data da pesagem se lê de dois jeitos",
};

// The card's doubt about the date of a weighing written day first.
export const DUVIDA_DA_DATA = "dateOrderUnclear";

// What the physician checks after each doubt: a date doubt is no sign of
// another person on the slot.
export const conferenciaDaSuspeita = (c: ConferenciaDoSlot) =>
  c.suspicion === DUVIDA_DA_DATA
    ? "Confira a data da pesagem antes de guardar no histórico."
    : "Confira se o cartão tem pesagem de outra pessoa antes de guardar no histórico.";

export const CARTAO_REMOVIDO = "O cartão foi removido.";
export const CARTAO_SEM_PESAGENS = "O cartão não tem pesagens.";

export interface PesagensDoSlot {
  slot: number;
  pesagens: Measurement[];
}

// Slots in ascending order; within a slot, the card's own order.
export function pesagensPorSlot(pesagens: Measurement[]): PesagensDoSlot[] {
  const porSlot = new Map<number, Measurement[]>();
  for (const p of pesagens) {
    const lista = porSlot.get(p.slot);
    if (lista) lista.push(p);
    else porSlot.set(p.slot, [p]);
  }
  return [...porSlot.entries()].sort(([a], [b]) => a - b).map(([slot, lista]) => ({ slot, pesagens: lista }));
}

// The weighing the card opens on: the newest, whatever its slot (the scale
// writes each slot's file apart, so the last slot's last weighing may be
// years old); of equal times, the later on the card.
export function pesagemMaisNova(pesagens: readonly Measurement[]): Measurement | undefined {
  let nova: Measurement | undefined;
  for (const p of pesagens) if (!nova || p.measuredAt >= nova.measuredAt) nova = p;
  return nova;
}

export const textoDaSuspeita = (c: ConferenciaDoSlot) => `${SUSPEITAS_DO_CARTAO[c.suspicion] ?? c.suspicion} — ${c.detail}`;

// The flag of each weighing the card's checks name; a later check wins.
export function marcasDasPesagens(conferencias: ConferenciaDoSlot[]): Map<number, string> {
  const marcas = new Map<number, string>();
  for (const c of conferencias) for (const id of c.ids) marcas.set(id, textoDaSuspeita(c));
  return marcas;
}

const dois = (n: string) => n.padStart(2, "0");

// "AAAA-MM-DDTHH:MM:SS" as dd/mm/aaaa hh:mm, read as written (local time).
export function dataEHora(momento: string): string {
  const m = /^(\d{4})-(\d{1,2})-(\d{1,2})(?:[T ](\d{1,2}):(\d{1,2}))?/.exec(momento);
  if (!m) return momento;
  const [, ano, mes, dia, hora = "0", minuto = "0"] = m;
  return `${dois(dia)}/${dois(mes)}/${ano} ${dois(hora)}:${dois(minuto)}`;
}

// "AAAA-MM-DDTHH:MM:SS" as dd/mm/aaaa.
export const diaDaPesagem = (momento: string): string => dataEHora(momento).slice(0, 10);

// The other reading of a date that reads both ways: day and month swapped.
export function outraLeituraDaData(momento: string): string {
  const m = /^(\d{4})-(\d{2})-(\d{2})(.*)$/.exec(momento);
  return m ? `${m[1]}-${m[3]}-${m[2]}${m[4]}` : momento;
}

const ATE_UMA_CASA = new Intl.NumberFormat("pt-BR", { maximumFractionDigits: 1 });

// A weight with at most one decimal.
export const pesoCurto = (kg: number) => ATE_UMA_CASA.format(kg);

// The note of a fat ratio: how much more (or less) fat the legs carry.
export function notaDaRazao(v: number, comparacao: string): string {
  const quanto = formatarNumero(Math.abs(v - 1) * 100, 1);
  return `as pernas têm ${quanto} % ${v > 1 ? "mais" : "menos"} gordura que ${comparacao}`;
}

const diferenca = (direita: number | null | undefined, esquerda: number | null | undefined) =>
  direita === null || direita === undefined || esquerda === null || esquerda === undefined
    ? null
    : Math.abs(direita - esquerda);

// What the side check says about how far apart the two sides came.
export function textoDosLados(exame: Measurement): string {
  const pernas = diferenca(exame.legRightMuscleKg, exame.legLeftMuscleKg);
  const bracos = diferenca(exame.armRightMuscleKg, exame.armLeftMuscleKg);
  if (Math.max(pernas ?? 0, bracos ?? 0) <= 0)
    return "Os dois lados vieram iguais nesta pesagem: para conferir, escolha uma em que eles difiram.";
  const partes: string[] = [];
  if (pernas !== null) partes.push(`${formatarNumero(pernas, 1)} kg nas pernas`);
  if (bracos !== null) partes.push(`${formatarNumero(bracos, 1)} kg nos braços`);
  return `Nesta pesagem os lados diferem em ${partes.join(" e ")}. Quanto maior a diferença, mais fácil enxergar uma troca.`;
}
