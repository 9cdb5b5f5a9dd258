// Answers kept once for the whole page: the glossary and the plausible
// ranges are the same for every field and help button on screen.
import { useEffect, useState } from "react";

import { invocar } from "../bridge/bridge";
import type { EntradaDoGlossario, FaixaPlausivel } from "../bridge/types";

export interface CacheDaPagina<M> {
  usar: () => M | null;
  obter: () => Promise<M>;
}

// Every user mounted while the call is in flight waits for that same call;
// a failure is kept by nobody, so the next user to mount calls again.
export function criarCacheDaPagina<L, M>(comando: string, montar: (resposta: L) => M): CacheDaPagina<M> {
  let valor: M | null = null;
  let emVoo: Promise<M> | null = null;
  const obter = (): Promise<M> => {
    if (valor !== null) return Promise.resolve(valor);
    if (!emVoo) {
      const chamada = invocar<L>(comando).then((resposta) => {
        valor = montar(resposta);
        return valor;
      });
      emVoo = chamada;
      chamada.catch(() => {
        if (emVoo === chamada) emVoo = null;
      });
    }
    return emVoo;
  };
  const usar = (): M | null => {
    const [atual, setAtual] = useState<M | null>(valor);
    useEffect(() => {
      if (atual !== null) return;
      let vivo = true;
      obter().then(
        (m) => {
          if (vivo) setAtual(m);
        },
        () => {},
      );
      return () => {
        vivo = false;
      };
      // eslint-disable-next-line react-hooks/exhaustive-deps
    }, []);
    return atual;
  };
  return { usar, obter };
}

const porChave = <T extends { key: string }>(lista: T[]) => new Map(lista.map((e) => [e.key, e]));

const glossario = criarCacheDaPagina("glossario", porChave<EntradaDoGlossario>);
const faixas = criarCacheDaPagina("faixas_das_medidas", porChave<FaixaPlausivel>);

export function useGlossario(): Map<string, EntradaDoGlossario> | null {
  return glossario.usar();
}

export function useFaixas(): Map<string, FaixaPlausivel> | null {
  return faixas.usar();
}
