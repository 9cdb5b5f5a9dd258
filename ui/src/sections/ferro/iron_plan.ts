// The iron-replacement section's pure parts: what is sent for the plan and
// the texts around it.
import { formatarDia } from "../../kit/dates";
import { contar, formatarNumero, lerNumero } from "../../kit/numbers";
import { ESCOLHA_O_SEXO } from "../../kit/patient_sex";

export type Reserva = "deficiency" | "low" | "adequate";

export const ROTULOS_DA_RESERVA: Readonly<Record<Reserva, string>> = {
  deficiency: "deficiência de ferro (ferritina abaixo de 15 ng/mL)",
  low: "reserva baixa (ferritina abaixo de 50 ng/mL)",
  adequate: "reserva adequada",
};

export interface FormularioDoFerro {
  peso: string;
  hemoglobina: string;
  meta: string;
  reserva: string;
}

export const CAMPOS_DO_FERRO: readonly {
  campo: keyof FormularioDoFerro;
  rotulo: string;
  unidade: string;
  medida: string;
  dica?: string;
}[] = [
  { campo: "peso", rotulo: "Peso", unidade: "kg", medida: "weightKg" },
  { campo: "hemoglobina", rotulo: "Hemoglobina atual", unidade: "g/dL", medida: "hemoglobinGdl" },
  {
    campo: "meta",
    rotulo: "Hemoglobina desejada",
    unidade: "g/dL",
    medida: "hemoglobinGdl",
    dica: "Em branco usa 15 g/dL a partir de 35 kg e 13 g/dL abaixo disso.",
  },
  {
    campo: "reserva",
    rotulo: "Reserva de ferro",
    unidade: "mg",
    medida: "ironStoresMg",
    dica: "Em branco usa 500 mg a partir de 35 kg e 15 mg/kg abaixo disso.",
  },
];

// The form as kept for the patient: the weight is null until typed, and
// shows the patient's newest weighing meanwhile (empty with none).
export type RascunhoDoFerro = Omit<FormularioDoFerro, "peso"> & { peso: string | null };

export const FERRO_INICIAL: RascunhoDoFerro = { peso: null, hemoglobina: "", meta: "", reserva: "" };

export const formularioDoFerro = (r: RascunhoDoFerro, pesoDaPesagem: string): FormularioDoFerro => ({
  ...r,
  peso: r.peso ?? pesoDaPesagem,
});

export interface DoseDeFerro {
  day: number;
  mg: number;
  ampoules: number;
  salineMl: number;
  minutes: number;
  waitHours: number | null;
}

export interface PlanoDeFerro {
  targetHemoglobinGdl: number;
  ironStoresMg: number;
  deficitMg: number;
  totalAmpoules: number;
  doses: DoseDeFerro[];
}

// `anemia` null: it depends on the sex, which is unknown (juntarLeituras).
export interface LeituraDaReserva {
  stores: Reserva | null;
  anemia: boolean | null;
}

// The reading when the sex is unknown, from the readings for a woman and
// for a man: the stores do not depend on it; anemia is known only when both
// agree.
export function juntarLeituras(
  mulher: LeituraDaReserva | null,
  homem: LeituraDaReserva | null,
): LeituraDaReserva | null {
  if (!mulher || !homem) return null;
  return { stores: mulher.stores, anemia: mulher.anemia === homem.anemia ? mulher.anemia : null };
}

export interface ExameDeSangue {
  measuredAt: string;
  metrics: { key: string; value: number }[];
}

export function entradaDoFerro(f: FormularioDoFerro) {
  return {
    weightKg: lerNumero(f.peso) ?? 0,
    hemoglobinGdl: lerNumero(f.hemoglobina) ?? 0,
    targetHemoglobinGdl: lerNumero(f.meta),
    ironStoresMg: lerNumero(f.reserva, "mg"),
  };
}

export function valorDoExame(exame: ExameDeSangue | null, chave: string): number | null {
  return exame?.metrics.find((m) => m.key === chave)?.value ?? null;
}

// "Exame de sangue de 05/03/2025: Hb 9,0 g/dL · ferritina 30 ng/mL · reserva baixa (…)"
export function linhaDoExame(exame: ExameDeSangue, reserva: LeituraDaReserva | null): string {
  const hb = valorDoExame(exame, "sangue_hemoglobina");
  const ferritina = valorDoExame(exame, "sangue_ferritina");
  const valores = [
    hb !== null ? `Hb ${formatarNumero(hb, 1)} g/dL` : null,
    ferritina !== null ? `ferritina ${formatarNumero(ferritina, 0)} ng/mL` : null,
  ].filter((v) => v !== null);
  let texto = `Exame de sangue de ${formatarDia(exame.measuredAt.slice(0, 10))}: ${valores.join(" · ")}`;
  if (reserva?.stores) texto += ` · ${ROTULOS_DA_RESERVA[reserva.stores]}`;
  if (reserva?.anemia) texto += " · com anemia";
  else if (reserva && reserva.anemia === null) texto += ` · anemia conforme o sexo: ${ESCOLHA_O_SEXO}`;
  return texto;
}

// Where the authors are not at hand, a trial is named by its subject and year.
export const NOTA_DA_RESERVA_BAIXA =
  "Ferritina abaixo de 50 ng/mL sem anemia: em mulheres com fadiga, dois ensaios randomizados mostraram melhora com " +
  "reposição — ensaio randomizado de ferro oral, 2012; ensaio randomizado de ferro endovenoso, 2011. A decisão é clínica.";

export function notaDoDeficit(plano: PlanoDeFerro): string {
  const n = plano.doses.length;
  return `${formatarNumero(plano.totalAmpoules, 1)} ampolas de 100 mg · ${contar(n, "aplicação", "aplicações")}`;
}

export function intervaloDaDose(d: DoseDeFerro): string {
  return d.waitHours === null || d.waitHours === undefined ? "primeira aplicação" : `após ${d.waitHours} h da anterior`;
}
