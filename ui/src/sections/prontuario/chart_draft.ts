// The chart note typed and not stored yet, kept by the program for the
// patient it was typed for (`guardar_rascunho_da_evolucao`), so that a
// window closed or a page that stopped takes nothing along: the chart-note
// section offers it back the next time she is accepted
// (`ler_rascunho_da_evolucao`).
import { useEffect, useRef } from "react";

import { invocar } from "../../bridge/bridge";
import { useRascunho, type Rascunhos } from "../../kit/drafts";
import { chaveDoPaciente } from "../../kit/patient_search";
import { formularioVazio } from "./soap";
import type { TextosDoSoap } from "./types";

// What is kept: the four texts and the visit day.
export interface RascunhoDaEvolucao extends TextosDoSoap {
  visitDate: string;
}

// What the program answers: the same, with the name it was kept under and
// when it was last written.
export interface RascunhoGuardado extends RascunhoDaEvolucao {
  nome: string;
  writtenAt: string;
}

// The newest state asked for each patient, written one at a time: a state
// never lands after a newer one, and while a write is on its way only the
// newest of what follows is sent after it.
const porEscrever = new Map<string, { nome: string; rascunho: RascunhoDaEvolucao | null }>();
let escrevendo: Promise<void> | null = null;

async function escreverOsPendentes(): Promise<void> {
  for (;;) {
    const proximo = porEscrever.entries().next();
    if (proximo.done) return;
    const [chave, { nome, rascunho }] = proximo.value;
    porEscrever.delete(chave);
    try {
      await invocar("guardar_rascunho_da_evolucao", { nome, rascunho });
    } catch (e: unknown) {
      // A draft that cannot be kept leaves the note on the screen as it is.
      console.error("rascunho da evolução:", e);
    }
  }
}

// Keeps `rascunho` for the patient `nome` (null: nothing kept for her).
export function guardarRascunhoDaEvolucao(nome: string, rascunho: RascunhoDaEvolucao | null): void {
  const chave = chaveDoPaciente(nome);
  if (chave === "") return;
  porEscrever.set(chave, { nome: nome.trim(), rascunho });
  escrevendo ??= escreverOsPendentes().finally(() => {
    escrevendo = null;
  });
}

// Settles once every draft asked for so far is written.
export async function rascunhosEscritos(): Promise<void> {
  while (escrevendo) await escrevendo;
}

// What is kept for her, or null; a failure counts as nothing kept.
export async function lerRascunhoDaEvolucao(nome: string): Promise<RascunhoGuardado | null> {
  try {
    return (await invocar<RascunhoGuardado | null>("ler_rascunho_da_evolucao", { nome })) ?? null;
  } catch {
    return null;
  }
}

// What the chart-note section knows of the draft kept on disk for the
// patient accepted, kept by the shell with what was typed (drafts.ts) under
// CHAVE_DO_RASCUNHO_NO_DISCO.
export interface RascunhoNoDisco {
  // Whose (the name key), and the name as accepted; null before anyone.
  chave: string | null;
  nome: string;
  // Her kept draft was read.
  lido: boolean;
  // The draft read and not answered yet ("Retomar" or "Descartar"): nothing
  // is written for her meanwhile, so it stays as it was.
  oferta: RascunhoGuardado | null;
  // What is on the disk for her as far as the page knows (the JSON text of
  // a RascunhoDaEvolucao), null for nothing.
  noDisco: string | null;
  // Whether that is what was typed here (written by the page), not a draft
  // only read.
  nosso: boolean;
  // The name before ("Manter"), whose kept draft, the same note, goes once
  // the note is kept under this one: never is it kept under neither.
  deixar: string | null;
}

export const CHAVE_DO_RASCUNHO_NO_DISCO = "prontuario.disco";
export const SEM_RASCUNHO_NO_DISCO: RascunhoNoDisco = {
  chave: null,
  nome: "",
  lido: false,
  oferta: null,
  noDisco: null,
  nosso: false,
  deixar: null,
};

// "Limpar tudo": what was typed here and kept on disk for the patient goes
// with what is on the screen. A draft only offered stays for her.
export function esquecerORascunhoDaTela(rascunhos: Rascunhos): void {
  const r = rascunhos.ler(CHAVE_DO_RASCUNHO_NO_DISCO)?.valor as RascunhoNoDisco | undefined;
  if (!r) return;
  if (r.chave !== null && r.nosso && r.oferta === null && r.noDisco !== null) guardarRascunhoDaEvolucao(r.nome, null);
  if (r.deixar !== null) guardarRascunhoDaEvolucao(r.deixar, null);
}

// The four texts and the day as kept, in one order, for comparing.
const emTexto = (r: RascunhoDaEvolucao): string =>
  JSON.stringify({
    visitDate: r.visitDate,
    subjective: r.subjective,
    objective: r.objective,
    assessment: r.assessment,
    plan: r.plan,
  });

// The chart note on the screen kept on disk for `quem` (the patient
// accepted) as it is typed, once what was kept for her before has been read:
// that one, when there is one and it is not what the screen shows, is
// `oferta` until the clinician answers. "Retomar" hands it to `aoRetomar`;
// "Descartar" lets it go. Either way what the screen holds is what is kept
// from then on. A note carried over to another name ("Manter") is kept
// under the new name only. A blank note keeps nothing.
export function useRascunhoNoDisco(
  quem: string,
  form: TextosDoSoap,
  dia: string,
  aoRetomar: (r: RascunhoGuardado) => void,
): { oferta: RascunhoGuardado | null; lido: boolean; retomar: () => void; descartar: () => void } {
  const [estado, setEstado] = useRascunho<RascunhoNoDisco>(CHAVE_DO_RASCUNHO_NO_DISCO, SEM_RASCUNHO_NO_DISCO, () => true);
  const nome = quem.trim();
  const chave = nome === "" ? null : chaveDoPaciente(nome);
  const naTela = formularioVazio(form) ? null : emTexto({ visitDate: dia, ...form });
  const naTelaAgora = useRef(naTela);
  naTelaAgora.current = naTela;

  // Another patient's name over the same screen: hers is read, and what was
  // kept of this note under the name before goes once it is kept under hers.
  useEffect(() => {
    if (estado.chave === chave) return;
    const antes = estado.chave !== null && estado.nosso && estado.noDisco !== null ? estado.nome : estado.deixar;
    setEstado({ ...SEM_RASCUNHO_NO_DISCO, chave, nome, deixar: antes });
    // The state is read as it stood when the name changed.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [chave]);

  useEffect(() => {
    if (estado.chave === null || estado.chave !== chave || estado.lido) return;
    const pedida = estado.chave;
    let atual = true;
    void lerRascunhoDaEvolucao(estado.nome).then((r) => {
      if (!atual) return;
      const guardado = r && !formularioVazio(r) ? emTexto(r) : null;
      setEstado((e) =>
        e.chave !== pedida || e.lido
          ? e
          : {
              ...e,
              lido: true,
              oferta: guardado !== null && guardado !== naTelaAgora.current ? r : null,
              noDisco: guardado,
              nosso: false,
            },
      );
    });
    return () => {
      atual = false;
    };
  }, [estado.chave, estado.nome, estado.lido, chave, setEstado]);

  useEffect(() => {
    if (estado.chave === null || estado.chave !== chave || !estado.lido || estado.oferta) return;
    if (naTela === estado.noDisco && estado.deixar === null) return;
    if (naTela !== estado.noDisco)
      guardarRascunhoDaEvolucao(estado.nome, naTela === null ? null : (JSON.parse(naTela) as RascunhoDaEvolucao));
    if (estado.deixar !== null && chaveDoPaciente(estado.deixar) !== chave) guardarRascunhoDaEvolucao(estado.deixar, null);
    setEstado((e) => ({ ...e, noDisco: naTela, nosso: naTela !== null, deixar: null }));
  }, [naTela, estado, chave, setEstado]);

  const oferta = estado.chave === chave ? estado.oferta : null;
  const retomar = () => {
    if (!oferta) return;
    aoRetomar(oferta);
    setEstado((e) => ({ ...e, oferta: null }));
  };
  const descartar = () => setEstado((e) => ({ ...e, oferta: null }));
  return { oferta, lido: estado.chave === chave && estado.lido, retomar, descartar };
}
