// The header's sex, which the ratings that depend on it read: the accepted
// patient's own, or unknown (null) until something of hers says it.
import { useCallback, useEffect, useRef, useState } from "react";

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
  // The name typed and not yet accepted when the clinician set it: hers
  // once that name is accepted.
  para?: string;
}

// The sex of a patient's newest stored weighing (records come newest first).
export function sexoDoHistorico(h: { records?: { measurement?: { sex?: string } | null }[] }): Sexo | null {
  const sexo = h.records?.find((r) => r.measurement?.sex)?.measurement?.sex;
  return sexo === "male" || sexo === "female" ? sexo : null;
}

// The sex for `pessoa`, the guard's count of persons accepted (null before
// the first; `aceito` the name accepted). Another person starts unknown: the
// patient before's sex never rates her. The first one accepted keeps what
// the clinician set before her name was typed, never the start's default.
// Whoever sets it last wins: the clinician, a weighing she picks, or the
// patient's newest stored weighing, read when she is accepted and taken only
// if nothing set the sex meanwhile; while it is unknown it is read again
// after every store (the weighing just stored for her says it). The third
// element is the clinician's own choice at the top: made while another name
// is typed (`digitado`, trimmed) and not yet accepted, it is that name's, the
// next person's once she is accepted by that name.
export function useSexoDoPaciente(
  pessoa: number | null,
  aceito: string,
  digitado = "",
): [Sexo | null, (s: Sexo) => void, (s: Sexo) => void] {
  const [estado, setEstado] = useState<Estado>({ pessoa: null, sexo: SEXO_DO_INICIO, definido: false });
  const herdado = estado.pessoa === null && pessoa === 0 && estado.definido;
  const adiantado =
    estado.para !== undefined && estado.para === aceito && estado.pessoa !== null && pessoa === estado.pessoa + 1;
  const sexo = estado.pessoa === pessoa || herdado || adiantado ? estado.sexo : null;

  const pessoaAgora = useRef(pessoa);
  pessoaAgora.current = pessoa;
  const sexoAgora = useRef(sexo);
  sexoAgora.current = sexo;
  const aceitoAgora = useRef(aceito);
  aceitoAgora.current = aceito;
  const digitadoAgora = useRef(digitado);
  digitadoAgora.current = digitado;
  const mudancas = useRef(0);
  const marcar = useCallback((s: Sexo, para?: string) => {
    mudancas.current++;
    sexoAgora.current = s;
    setEstado({ pessoa: pessoaAgora.current, sexo: s, definido: true, ...(para ? { para } : {}) });
  }, []);
  const definir = useCallback((s: Sexo) => marcar(s), [marcar]);
  const escolher = useCallback(
    (s: Sexo) => marcar(s, digitadoAgora.current !== aceitoAgora.current ? digitadoAgora.current : undefined),
    [marcar],
  );

  const versaoDosDados = useVersaoDosDados();
  // The person whose history has answered once since she was accepted.
  const respondida = useRef<number | null>(null);
  useEffect(() => {
    const quem = aceitoAgora.current;
    if (pessoa === null || quem === "") return;
    const primeira = respondida.current !== pessoa;
    if (!primeira && sexoAgora.current !== null) return;
    const antes = mudancas.current;
    let atual = true;
    invocar<Parameters<typeof sexoDoHistorico>[0]>("ler_historico", { nome: quem }).then(
      (h) => {
        if (!atual) return;
        respondida.current = pessoa;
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

  return [sexo, definir, escolher];
}
