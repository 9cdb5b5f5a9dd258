// The header's sex, which the ratings that depend on it read: the accepted
// patient's own, or unknown (null) until something of hers says it.
import { useCallback, useEffect, useMemo, useRef, useState } from "react";

import { invocar } from "../bridge/bridge";
import type { Sexo } from "../bridge/types";
import { useVersaoDosDados } from "./data_version";

// The program's start, before anyone is accepted: the page is a calculator.
export const SEXO_DO_INICIO: Sexo = "female";

// What a rating that needs the sex says while it is unknown.
export const ESCOLHA_O_SEXO = "escolha Feminino ou Masculino no topo";

// The sex sent to a command that needs one while it is unknown: its answer is
// then read only where the sex does not count.
export const sexoDoCalculo = (sexo: Sexo | null): Sexo => sexo ?? SEXO_DO_INICIO;

interface Estado {
  pessoa: number | null;
  sexo: Sexo | null;
  // Set by the clinician, a weighing she picked or the patient's history,
  // not the start's default.
  definido: boolean;
  // Chosen by the clinician at the top (not by a weighing or the history).
  peloClinico: boolean;
  // The clinician's choice goes on with the next person ("Manter").
  levar: boolean;
  // The name typed and not yet accepted when the clinician set it: hers
  // once that name is accepted.
  para?: string;
}

// What else the shell tells the header's sex.
export interface ControlesDoSexo {
  // "Manter": what is on the screen goes on as the new name's, and so does
  // the sex the clinician chose for it.
  levarEscolhaDoClinico: () => void;
  // A weighing stored over a doubt (another sex, another person's) says
  // nothing of hers: her history is not read for the sex again this time.
  naoLerMaisDoHistorico: () => void;
}

// The detail the program puts on a weighing stored over a doubt that it is
// the patient's: it says nothing of her.
export const ROTULO_DA_DUVIDA_DA_PESAGEM = "Conferência do paciente";

interface RegistroComPesagem {
  measurement?: { sex?: string } | null;
  details?: { label: string }[];
}

export const guardadaComDuvida = (r: { details?: { label: string }[] }): boolean =>
  (r.details ?? []).some((d) => d.label === ROTULO_DA_DUVIDA_DA_PESAGEM);

// The sex most of a patient's stored weighings have; none when they are
// as many of each, or there is none. A weighing filed among hers over a
// doubt, of whatever sex, never counts: two of them never outvote hers.
export function sexoDoHistorico(h: { records?: RegistroComPesagem[] }): Sexo | null {
  let mulher = 0;
  let homem = 0;
  for (const r of h.records ?? []) {
    if (guardadaComDuvida(r)) continue;
    if (r.measurement?.sex === "female") mulher++;
    else if (r.measurement?.sex === "male") homem++;
  }
  if (mulher === homem) return null;
  return mulher > homem ? "female" : "male";
}

// The sex for `pessoa`, the guard's count of persons accepted (null before
// the first; `aceito` the name accepted). Another person starts unknown: the
// patient before's sex never rates her. The first one accepted keeps what
// the clinician set before her name was typed, never the start's default.
// Whoever sets it last wins: the clinician, a weighing she picks, or the
// patient's newest stored weighing, read when she is accepted and taken only
// if nothing set the sex meanwhile; while it is unknown it is read again
// after every store (the weighing just stored for her says it).
// The clinician's choice also stands against her history when "Manter"
// carried it over; and a weighing stored over a doubt stops the history
// being read for her sex (ControlesDoSexo). The third element is the
// clinician's own choice at the top: made while another name is typed
// (`digitado`, trimmed) and not yet accepted, it is that name's, the next
// person's once she is accepted by that name. The fifth element is the sex
// shown when the clinician chose it at the top (null when it came from
// elsewhere or is unknown): what a weighing nobody picked for her must
// agree with.
export function useSexoDoPaciente(
  pessoa: number | null,
  aceito: string,
  digitado = "",
): [Sexo | null, (s: Sexo) => void, (s: Sexo) => void, ControlesDoSexo, Sexo | null] {
  const [estado, setEstado] = useState<Estado>({
    pessoa: null,
    sexo: SEXO_DO_INICIO,
    definido: false,
    peloClinico: false,
    levar: false,
  });
  const herdado = estado.pessoa === null && pessoa === 0 && estado.definido;
  // The clinician's choice carried to the person accepted next stands as hers.
  const levado = estado.levar && estado.peloClinico && estado.pessoa !== pessoa;
  if (levado) setEstado({ ...estado, pessoa, levar: false });
  const adiantado =
    estado.para !== undefined && estado.para === aceito && estado.pessoa !== null && pessoa === estado.pessoa + 1;
  const sexo = estado.pessoa === pessoa || herdado || levado || adiantado ? estado.sexo : null;

  const pessoaAgora = useRef(pessoa);
  pessoaAgora.current = pessoa;
  const sexoAgora = useRef(sexo);
  sexoAgora.current = sexo;
  const mudancas = useRef(0);
  // The persons whose history no longer says their sex: a choice carried
  // over by "Manter", or a doubted weighing stored for them.
  const semHistorico = useRef(new Set<number | null>());
  if (levado) semHistorico.current.add(pessoa);
  const aceitoAgora = useRef(aceito);
  aceitoAgora.current = aceito;
  const digitadoAgora = useRef(digitado);
  digitadoAgora.current = digitado;
  const marcar = useCallback((s: Sexo, peloClinico: boolean, para?: string) => {
    mudancas.current++;
    sexoAgora.current = s;
    setEstado({ pessoa: pessoaAgora.current, sexo: s, definido: true, peloClinico, levar: false, ...(para ? { para } : {}) });
  }, []);
  const definir = useCallback((s: Sexo) => marcar(s, false), [marcar]);
  const escolher = useCallback(
    (s: Sexo) => marcar(s, true, digitadoAgora.current !== aceitoAgora.current ? digitadoAgora.current : undefined),
    [marcar],
  );
  const controles = useMemo<ControlesDoSexo>(
    () => ({
      levarEscolhaDoClinico: () => setEstado((e) => (e.pessoa === pessoaAgora.current ? { ...e, levar: true } : e)),
      naoLerMaisDoHistorico: () => void semHistorico.current.add(pessoaAgora.current),
    }),
    [],
  );

  const versaoDosDados = useVersaoDosDados();
  // The person whose history has answered once since she was accepted.
  const respondida = useRef<number | null>(null);
  useEffect(() => {
    const quem = aceitoAgora.current;
    if (pessoa === null || quem === "" || semHistorico.current.has(pessoa)) return;
    const primeira = respondida.current !== pessoa;
    if (!primeira && sexoAgora.current !== null) return;
    const antes = mudancas.current;
    let atual = true;
    invocar<Parameters<typeof sexoDoHistorico>[0]>("ler_historico", { nome: quem }).then(
      (h) => {
        if (!atual) return;
        respondida.current = pessoa;
        if (semHistorico.current.has(pessoa)) return;
        if (mudancas.current !== antes || (!primeira && sexoAgora.current !== null)) return;
        const doHistorico = sexoDoHistorico(h);
        if (doHistorico) definir(doHistorico);
      },
      () => {
        if (atual) respondida.current = pessoa;
      },
    );
    return () => {
      atual = false;
    };
  }, [pessoa, versaoDosDados, definir]);

  return [sexo, definir, escolher, controles, estado.peloClinico ? sexo : null];
}
