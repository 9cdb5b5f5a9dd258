// The recording context and the patient-change guard, as the shell uses
// them. Until the recording section exists nothing records: the context
// reports idle and the guard never asks.
import { createContext, useContext, type ReactNode, type RefObject } from "react";

export interface ContextoDeGravacao {
  gravando: boolean;
  segundos: number;
  paradaSozinha: string | null;
}

const PARADA: ContextoDeGravacao = { gravando: false, segundos: 0, paradaSozinha: null };

const Contexto = createContext<ContextoDeGravacao | null>(null);

export function ProvedorDeGravacao({ children }: { children: ReactNode }) {
  return <Contexto.Provider value={PARADA}>{children}</Contexto.Provider>;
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
