// What the run knows of each weighing of the card: which patients it was on
// the screen for, and for which of them the clinician picked it (a weighing
// left on the screen from one patient never passes to the next without a
// word where nothing of hers vouches for it), and the day the clinician settled for
// one whose date the card reads two ways. The shell keeps one for the whole
// run, whatever section, card reading or patient comes and goes.
import { chaveDoPaciente } from "../../kit/patient_search";
import type { Measurement } from "./types";

export interface PesagensVistas {
  // The weighing is on the screen while `nome` stands accepted as `pessoa`;
  // `escolhida` when the clinician picked it for that person (once picked,
  // it stays picked for that person).
  marcar: (m: Measurement, pessoa: number, nome: string, escolhida?: boolean) => void;
  // The names of the other persons it was on the screen for, in the order
  // they came (one per name, and never `nome` itself); with `soEscolhidas`,
  // only those it was picked for (what was merely on the screen for someone
  // else does not outweigh her own stored weighings agreeing with it).
  deOutros: (m: Measurement, pessoa: number, nome: string, soEscolhidas?: boolean) => string[];
  // The day settled for the weighing as the card reads it (its own
  // `measuredAt`), and the one settled, if any.
  acertarDia: (lida: Measurement, measuredAt: string) => void;
  diaAcertado: (lida: Measurement) => string | undefined;
}

// A weighing by what it is, not by its place on the card (a weighing added
// to an earlier slot's file moves the later ones).
const chaveDaPesagem = (m: Measurement) => JSON.stringify([m.slot, m.measuredAt, m.sex, m.heightCm, m.weightKg]);

export function criarPesagensVistas(): PesagensVistas {
  const vistas = new Map<string, Map<number, { nome: string; escolhida: boolean }>>();
  const dias = new Map<string, string>();
  return {
    acertarDia: (lida, measuredAt) => void dias.set(chaveDaPesagem(lida), measuredAt),
    diaAcertado: (lida) => dias.get(chaveDaPesagem(lida)),
    marcar: (m, pessoa, nome, escolhida = false) => {
      if (nome.trim() === "") return;
      const chave = chaveDaPesagem(m);
      const porPessoa = vistas.get(chave) ?? new Map<number, { nome: string; escolhida: boolean }>();
      porPessoa.set(pessoa, { nome: nome.trim(), escolhida: escolhida || porPessoa.get(pessoa)?.escolhida === true });
      vistas.set(chave, porPessoa);
    },
    deOutros: (m, pessoa, nome, soEscolhidas = false) => {
      const dela = chaveDoPaciente(nome);
      const nomes = new Map<string, string>();
      for (const [p, { nome: n, escolhida }] of vistas.get(chaveDaPesagem(m)) ?? []) {
        const chave = chaveDoPaciente(n);
        if (p !== pessoa && chave !== dela && !nomes.has(chave) && (escolhida || !soEscolhidas)) nomes.set(chave, n);
      }
      return [...nomes.values()];
    },
  };
}

// "Roberto Alves", "Ana Souza e Roberto Alves", "A, B e C".
export function juntarNomes(nomes: readonly string[]): string {
  return nomes.length <= 1 ? (nomes[0] ?? "") : `${nomes.slice(0, -1).join(", ")} e ${nomes.at(-1)}`;
}
