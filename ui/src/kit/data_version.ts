// Which store the patients' answers were read after. A store or a removal,
// whichever section or panel made it, puts every answer about a patient out
// of date at once: the hooks that read them take this number with their
// arguments and read again when it moves.
import { useSyncExternalStore } from "react";

import { acompanharComandos } from "../bridge/bridge";

// The commands that write what a patient's answers are made of: the history,
// the chart, the patient folder and the preferences they are read against.
const COMANDOS_QUE_GRAVAM: ReadonlySet<string> = new Set([
  "anotar_registro",
  "criar_pasta_do_paciente",
  "definir_conduta",
  "definir_contato",
  "definir_retorno",
  "guardar_dexa",
  "guardar_estruturado",
  "guardar_evolucao",
  "guardar_evorix",
  "guardar_exame",
  "guardar_ficha",
  "guardar_fita",
  "guardar_sangue",
  "guardar_sintomas",
  "guardar_transcricao",
  "guardar_ultrassom",
  "guardar_volume_de_pernas",
  "juntar_pacientes",
  "marcar_referencia",
  "remover_paciente",
  "remover_registro",
  "salvar_preferencias",
]);

let versao = 0;
const ouvintes = new Set<() => void>();

// Every answer about a patient is read again, as after a store (the
// patients folder is back within reach, say).
export function lerOsDadosDeNovo(): void {
  versao++;
  for (const ouvinte of [...ouvintes]) ouvinte();
}

acompanharComandos((comando) => {
  if (COMANDOS_QUE_GRAVAM.has(comando)) lerOsDadosDeNovo();
});

function inscrever(ouvinte: () => void): () => void {
  ouvintes.add(ouvinte);
  return () => {
    ouvintes.delete(ouvinte);
  };
}

const lerVersao = () => versao;

// The number of stores the page has seen; it moves after each one.
export function useVersaoDosDados(): number {
  return useSyncExternalStore(inscrever, lerVersao, lerVersao);
}
