import { useCallback, useState, type SetStateAction } from "react";

// State that is back at `inicial` whenever `chave` changes (a new patient),
// decided during the render itself, so that no change made right after the
// new key can be overwritten by a late reset.
export function useEstadoDaChave<T>(chave: string, inicial: T): [T, (mudanca: SetStateAction<T>) => void] {
  const [estado, setEstado] = useState({ chave, valor: inicial });
  const valor = estado.chave === chave ? estado.valor : inicial;
  const mudar = useCallback(
    (mudanca: SetStateAction<T>) =>
      setEstado((e) => {
        const atual = e.chave === chave ? e.valor : inicial;
        const valor = mudanca instanceof Function ? mudanca(atual) : mudanca;
        // Nothing changed: no render.
        return e.chave === chave && Object.is(valor, e.valor) ? e : { chave, valor };
      }),
    // `inicial` is read with the key it came with.
    [chave],
  );
  return [valor, mudar];
}
