// The recording context and the patient-change guard, as the shell uses
// them. This is the part the chart note and the structured-note panel read:
// the live note (kept from its event), the visit type, when the conversation
// began, and the SOAP draft waiting for the chart note. The guard never asks
// yet.
import { createContext, useContext, useEffect, useMemo, useState, type ReactNode, type RefObject } from "react";

import { escutar, invocar } from "../bridge/bridge";
import type { VistaDoEstruturado } from "../bridge/types";
import { agoraLocal } from "../kit/dates";

export interface RascunhoDoSoap {
  subjective: string;
  objective: string;
  assessment: string;
  plan: string;
}

export interface ContextoDeGravacao {
  gravando: boolean;
  segundos: number;
  paradaSozinha: string | null;
  inicio: string | null;
  retorno: boolean;
  estruturado: VistaDoEstruturado | null;
  rascunho: RascunhoDoSoap | null;
  iniciar: (continuar: boolean) => Promise<void>;
  setEstruturado: (vista: VistaDoEstruturado | null) => void;
  levarAoProntuario: (rascunho: RascunhoDoSoap | null) => void;
}

const Contexto = createContext<ContextoDeGravacao | null>(null);

export function ProvedorDeGravacao({ children }: { children: ReactNode }) {
  const [gravando, setGravando] = useState(false);
  const [inicio, setInicio] = useState<string | null>(null);
  const [estruturado, setEstruturado] = useState<VistaDoEstruturado | null>(null);
  const [rascunho, levarAoProntuario] = useState<RascunhoDoSoap | null>(null);
  const retorno = false;

  useEffect(() => escutar<VistaDoEstruturado>("estruturado", setEstruturado), []);

  const valor = useMemo<ContextoDeGravacao>(() => {
    const iniciar = async (continuar: boolean) => {
      try {
        await invocar("iniciar_transcricao", { continuar, teleconsulta: false, retorno });
      } catch {
        return;
      }
      invocar<VistaDoEstruturado | null>("ver_estruturado").then(setEstruturado, () => {});
      if (!continuar) setInicio(agoraLocal());
      setGravando(true);
    };
    return {
      gravando,
      segundos: 0,
      paradaSozinha: null,
      inicio,
      retorno,
      estruturado,
      rascunho,
      iniciar,
      setEstruturado,
      levarAoProntuario,
    };
  }, [gravando, inicio, retorno, estruturado, rascunho]);

  return <Contexto.Provider value={valor}>{children}</Contexto.Provider>;
}

export function useGravacao(): ContextoDeGravacao {
  const valor = useContext(Contexto);
  if (!valor) throw new Error("useGravacao fora do ProvedorDeGravacao");
  return valor;
}

export interface TrocaDePaciente {
  pendente: { de: string; para: string } | null;
  limpar: () => void;
  manter: () => void;
  versao: number;
}

const SEM_TROCA: TrocaDePaciente = { pendente: null, limpar: () => {}, manter: () => {}, versao: 0 };

export function useTrocaDePaciente(
  _nome: string,
  _secao: string,
  _campo: RefObject<HTMLInputElement | null>,
): TrocaDePaciente {
  return SEM_TROCA;
}
