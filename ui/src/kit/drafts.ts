import { createContext, useCallback, useContext, useState, type SetStateAction } from "react";

// What was typed in a section and not stored yet, kept by the shell for the
// accepted patient while sections come and go: leaving a section no longer
// throws it away. The shell makes a new, empty keeper whenever another
// patient is accepted (or on "Limpar tudo").
export interface Rascunho {
  valor: unknown;
  // The value as last stored (a JSON text), when the section still shows
  // what it stored: that is not unsaved typing.
  guardado: string | null;
  // Whether a change of patient should ask about it.
  pendente: boolean;
}

export interface Rascunhos {
  ler(chave: string): Rascunho | undefined;
  escrever(chave: string, rascunho: Rascunho): void;
  // Whether anything typed and not stored is kept, in any section.
  temAlgum(): boolean;
}

export function criarRascunhos(): Rascunhos {
  const guardados = new Map<string, Rascunho>();
  return {
    ler: (chave) => guardados.get(chave),
    escrever: (chave, rascunho) => void guardados.set(chave, rascunho),
    temAlgum: () => [...guardados.values()].some((r) => r.pendente),
  };
}

export const ContextoDosRascunhos = createContext<Rascunhos | null>(null);

const emJson = (v: unknown) => JSON.stringify(v);

interface Estado<T> {
  de: Rascunhos | null;
  dono: string | undefined;
  valor: T;
  guardado: string | null;
}

// Like useState, but what is typed outlives the section: it starts from what
// was kept for this patient under `chave` (else `inicial`) and keeps every
// change there. `vazio` tells a value with nothing typed (by default: equal
// to `inicial`); `guardar()` tells that the value shown was just stored, so
// it is no longer unsaved until it changes again. Without the shell (a
// section alone) it is plain state, back at `inicial` when `dono` (whose
// data it is, useDonoDosDados) changes; under the shell the keeper changes
// with it.
export function useRascunho<T>(
  chave: string,
  inicial: T,
  vazio: (valor: T) => boolean = (v) => emJson(v) === emJson(inicial),
  dono?: string,
): [T, (mudanca: SetStateAction<T>) => void, () => void] {
  const rascunhos = useContext(ContextoDosRascunhos);
  const doGuardiao = (r: Rascunhos | null): Estado<T> => {
    const lido = r?.ler(chave);
    return { de: r, dono, valor: lido ? (lido.valor as T) : inicial, guardado: lido?.guardado ?? null };
  };
  const [estado, setEstado] = useState<Estado<T>>(() => doGuardiao(rascunhos));
  // Another keeper or owner (another patient): start from what it holds.
  const doMesmo = (e: Estado<T>) => e.de === rascunhos && e.dono === dono;
  const atual = doMesmo(estado) ? estado : doGuardiao(rascunhos);
  const mudarEstado = useCallback(
    (mudar: (e: Estado<T>) => Estado<T>) =>
      setEstado((e) => {
        const antes = doMesmo(e) ? e : doGuardiao(rascunhos);
        const depois = mudar(antes);
        if (depois === antes && doMesmo(e)) return e;
        const pendente = !vazio(depois.valor) && emJson(depois.valor) !== depois.guardado;
        rascunhos?.escrever(chave, { valor: depois.valor, guardado: depois.guardado, pendente });
        return { ...depois, de: rascunhos, dono };
      }),
    // `inicial` and `vazio` are read as they came with the key.
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [rascunhos, chave, dono],
  );
  const mudar = useCallback(
    (mudanca: SetStateAction<T>) =>
      mudarEstado((e) => {
        const valor = mudanca instanceof Function ? mudanca(e.valor) : mudanca;
        return Object.is(valor, e.valor) ? e : { ...e, valor };
      }),
    [mudarEstado],
  );
  const guardar = useCallback(() => mudarEstado((e) => ({ ...e, guardado: emJson(e.valor) })), [mudarEstado]);
  return [atual.valor, mudar, guardar];
}
