// Hooks that run the program's commands and keep their outcome.
import { useCallback, useEffect, useRef, useState } from "react";

import { invocar, mensagemDoErro } from "../bridge/bridge";
import type { AvisoDeUso, OQueFalta } from "../bridge/types";
import { useVersaoDosDados } from "./data_version";
import { textoNaSecao } from "./patients_folder_reach";
import { chaveDoPaciente } from "./patient_search";

export interface RespostaDoComando<T> {
  dados: T | null;
  erro: string | null;
  // The answer (or the failure) held was read for exactly these arguments
  // and after the last store: false while a newer read is on its way.
  emDia: boolean;
}

export interface OpcoesDoComando {
  // Nothing is asked (a blank name, say): no answer and no failure.
  pular?: boolean;
  // Raised by the caller to read again with the same arguments.
  versao?: number;
  // A command about a patient is read again after every store; false keeps
  // an answer that only starts a form off from reading again.
  lerDeNovoAoGuardar?: boolean;
}

// What one read gave, and what it was read for.
interface Leitura<T> {
  pedido: string;
  paciente: string | null;
  dados: T | null;
  erro: string | null;
  // The data version when it was read, and the one its request carried.
  versao: number;
  versaoDoPedido: number;
}

const SEM_RESPOSTA = { dados: null, erro: null, emDia: false } as const;

// Calls the command on mount and whenever the name or the arguments' content
// changes. An answer that a newer call has replaced is dropped; until the new
// one arrives the previous answer stays.
//
// A command about a patient (its arguments carry `nome`) answers only for
// that patient: once the name stands for another patient, nothing of the
// previous one's answer or failure is given, and a failure keeps the last
// answer only when it was this patient's. Such a command is also read again
// after every store (`useVersaoDosDados`). A command of no patient (the call
// list, the period's totals) is read again then only when its last answer
// was a failure: the patients folder back within reach, say, takes its
// pointer to the notice away.
export function useComando<T = unknown>(
  nome: string,
  argumentos: Record<string, unknown>,
  { pular = false, versao = 0, lerDeNovoAoGuardar = true }: OpcoesDoComando = {},
): RespostaDoComando<T> {
  const texto = JSON.stringify(argumentos);
  const paciente = typeof argumentos.nome === "string" ? chaveDoPaciente(argumentos.nome) : null;
  const versaoDosDados = useVersaoDosDados();
  const [leitura, setLeitura] = useState<Leitura<T> | null>(null);
  const versaoDoPedido =
    paciente !== null && lerDeNovoAoGuardar
      ? versaoDosDados
      : leitura?.erro != null && leitura.versao !== versaoDosDados
        ? versaoDosDados
        : (leitura?.versaoDoPedido ?? 0);
  const pedido = JSON.stringify([nome, texto, versao, versaoDoPedido]);
  useEffect(() => {
    if (pular) return;
    let atual = true;
    const lida = { pedido, paciente, versao: versaoDosDados, versaoDoPedido };
    invocar<T>(nome, JSON.parse(texto) as Record<string, unknown>).then(
      (dados) => {
        if (atual) setLeitura({ ...lida, dados, erro: null });
      },
      (e: unknown) => {
        if (!atual) return;
        const erro = textoNaSecao(mensagemDoErro(e));
        setLeitura((l) => ({ ...lida, dados: l?.paciente === paciente ? l.dados : null, erro }));
      },
    );
    return () => {
      atual = false;
    };
    // `pedido` holds the name, the arguments, the patient and both versions.
  }, [pedido, pular]);
  if (pular || leitura === null || leitura.paciente !== paciente) return SEM_RESPOSTA;
  return { dados: leitura.dados, erro: leitura.erro, emDia: leitura.pedido === pedido };
}

export interface EstadoDaAcao {
  tipo: "ok" | "erro";
  mensagem: string;
}

export const DURACAO_DO_AVISO_MS = 2500;

// Runs an action and keeps its notice: an ok notice goes away by itself
// 2.5 s after it came (a newer one keeps its own time), an error stays until
// the next action.
export function useAcao(): {
  executar: (mensagem: string, acao: () => Promise<unknown>) => Promise<void>;
  estado: EstadoDaAcao | null;
} {
  const [estado, setEstado] = useState<EstadoDaAcao | null>(null);
  const vivo = useRef(true);
  const relogios = useRef(new Set<ReturnType<typeof setTimeout>>());
  useEffect(() => {
    vivo.current = true;
    const pendentes = relogios.current;
    return () => {
      vivo.current = false;
      for (const r of pendentes) clearTimeout(r);
      pendentes.clear();
    };
  }, []);
  const executar = useCallback(async (mensagem: string, acao: () => Promise<unknown>) => {
    let resultado: unknown;
    try {
      resultado = await acao();
    } catch (e) {
      if (vivo.current) setEstado({ tipo: "erro", mensagem: textoNaSecao(mensagemDoErro(e)) });
      return;
    }
    if (!vivo.current) return;
    if (resultado === null) {
      setEstado(null);
      return;
    }
    const aviso: EstadoDaAcao = { tipo: "ok", mensagem: typeof resultado === "string" ? resultado : mensagem };
    setEstado(aviso);
    // Each notice goes after its own time: an earlier notice's clock never
    // takes a newer one, which could then vanish before it was ever drawn.
    const relogio = setTimeout(() => {
      relogios.current.delete(relogio);
      setEstado((e) => (e === aviso ? null : e));
    }, DURACAO_DO_AVISO_MS);
    relogios.current.add(relogio);
  }, []);
  return { executar, estado };
}

// Asks a command about a patient after `esperaMs`, then every `intervaloMs`
// counted from the change of name (and, with `lerDeNovoAoGuardar`, from the
// last store, which then asks again as a change of name does); a blank name
// asks nothing. An answer for another patient is dropped; a failure counts as
// no answer.
export function usePerguntaPeriodica<T>(
  comando: string,
  nome: string,
  esperaMs: number,
  intervaloMs: number,
  lerDeNovoAoGuardar = false,
): T | null {
  const [resposta, setResposta] = useState<{ paciente: string; valor: T | null } | null>(null);
  const paciente = chaveDoPaciente(nome);
  const versaoDosDados = useVersaoDosDados();
  const depoisDeGuardar = lerDeNovoAoGuardar ? versaoDosDados : 0;
  useEffect(() => {
    if (paciente === "") return;
    let atual = true;
    const perguntar = () =>
      invocar<T>(comando, { nome }).then(
        (valor) => {
          if (atual) setResposta({ paciente, valor });
        },
        () => {
          if (atual) setResposta({ paciente, valor: null });
        },
      );
    // Zero asks at once, within the change itself.
    const primeira = esperaMs > 0 ? setTimeout(perguntar, esperaMs) : (void perguntar(), undefined);
    const seguintes = setInterval(perguntar, intervaloMs);
    return () => {
      atual = false;
      clearTimeout(primeira);
      clearInterval(seguintes);
    };
  }, [comando, nome, paciente, esperaMs, intervaloMs, depoisDeGuardar]);
  if (paciente === "" || resposta?.paciente !== paciente) return null;
  return resposta.valor;
}

export const INTERVALO_DO_QUE_FALTA_MS = 8000;

// The day's checklist of a patient, asked at once, every 8 s and after every store.
export function useOQueFalta(nome: string): OQueFalta | null {
  return usePerguntaPeriodica<OQueFalta>("o_que_falta", nome, 0, INTERVALO_DO_QUE_FALTA_MS, true);
}

// The terms of use, read on mount; `recarregar` reads them again.
// `respondido` stays false until the first answer or failure arrives.
export function useAvisoDeUso(): { termo: AvisoDeUso | null; respondido: boolean; recarregar: () => void } {
  const [estado, setEstado] = useState<{ termo: AvisoDeUso | null; respondido: boolean }>({
    termo: null,
    respondido: false,
  });
  const leitura = useRef(0);
  const recarregar = useCallback(() => {
    const esta = ++leitura.current;
    invocar<AvisoDeUso>("aviso_de_uso").then(
      (t) => {
        if (leitura.current === esta) setEstado({ termo: t, respondido: true });
      },
      () => {
        if (leitura.current === esta) setEstado({ termo: null, respondido: true });
      },
    );
  }, []);
  useEffect(() => {
    recarregar();
    return () => {
      // Answers after unmount are dropped.
      leitura.current++;
    };
  }, [recarregar]);
  return { ...estado, recarregar };
}
