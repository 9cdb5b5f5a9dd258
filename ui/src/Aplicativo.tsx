import { useEffect, useState } from "react";

import { invocar, mensagemDoErro } from "./bridge/bridge";

interface Faixa {
  key: string;
  unit: string;
  min: number;
  max: number;
}

const numero = new Intl.NumberFormat("pt-BR", { maximumFractionDigits: 1 });

// The first page: the product's name and one answer of the program.
export function Aplicativo() {
  const [versao, setVersao] = useState<string | null>(null);
  const [faixas, setFaixas] = useState<Faixa[] | null>(null);
  const [erro, setErro] = useState<string | null>(null);

  useEffect(() => {
    let vivo = true;
    invocar<string>("plugin:app|version").then(
      (v) => vivo && setVersao(v),
      () => {},
    );
    invocar<Faixa[]>("faixas_das_medidas").then(
      (f) => vivo && setFaixas(f),
      (e: unknown) => vivo && setErro(mensagemDoErro(e)),
    );
    return () => {
      vivo = false;
    };
  }, []);

  return (
    <div className="app">
      <nav className="secoes">
        <div className="marca">
          <img src="/icone.png" width={26} height={26} alt="" />
          <span>Quorlane Tools</span>
        </div>
        {versao && <p className="versao">versão {versao}</p>}
      </nav>
      <main className="conteudo">
        <h1 className="titulo-secao">Faixas plausíveis das medidas</h1>
        {erro && <p className="avisos">{erro}</p>}
        {faixas && (
          <table className="indices">
            <tbody>
              {faixas.map((f) => (
                <tr key={f.key} data-medida={f.key}>
                  <td>{f.key}</td>
                  <td>
                    {numero.format(f.min)} a {numero.format(f.max)} {f.unit}
                  </td>
                </tr>
              ))}
            </tbody>
          </table>
        )}
      </main>
    </div>
  );
}
